// The temperature at the end of a run, asked once the rows are taken and
// before the record is kept: typed °C, or left out.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TEndTemperatureDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEndTemperatureDialog(QWidget* parent);

    // The value typed, in tenths of a degree; none when left out.
    std::optional<std::int32_t> Value() const { return FValue; }
    // OK: the box read; a text that is no temperature stays, named.
    void Take();

private:
    std::optional<std::int32_t> FValue;
    QLabel* lblEndTemp;
    QLineEdit* edtEndTemp;
    QLabel* lblEndTempProblem;
    QPushButton* btnEndTempOk;
    QPushButton* btnEndTempSkip;
};

// Asks over parent (the wizard); none when the operator leaves it out.
std::optional<std::int32_t> AskEndTemperature(QWidget* parent);

