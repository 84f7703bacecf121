// A store operation that did not happen, with the message the operator
// reads (translated): a save that was refused or failed, a query that could
// not run, a server that could not be reached.
#pragma once

#include <QString>

#include <exception>
#include <string>

class ERecordStoreError : public std::exception {
public:
    explicit ERecordStoreError(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};
