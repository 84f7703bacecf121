// A weight set made or changed in the wizard: id, OIML R 111 class,
// certificate number, calibration due date and the pieces, saved as the
// set's file in the weight sets' folder.
#pragma once

#include "WeightSet.h"

#include <QDialog>

#include <filesystem>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TWeightSetDialog : public QDialog {
    Q_OBJECT
public:
    // set: the one to change; none makes a new one.
    TWeightSetDialog(std::filesystem::path folder, const std::optional<scales::TWeightSet>& set, QWidget* parent);

    // The set saved, once accepted.
    const std::optional<scales::TWeightSet>& Saved() const { return FSaved; }
    // The boxes read into a set; nothing, with the reason, for a box that
    // holds no usable value.
    std::optional<scales::TWeightSet> Read(QString& problem) const;
    // Saves the boxes' set and closes; a fault stays on the dialog, named.
    void Save();

private:
    std::filesystem::path FFolder;
    std::optional<scales::TWeightSet> FSaved;
    QLineEdit* edtWeightSetId;
    QComboBox* cbbWeightClass;
    QLineEdit* edtCertificate;
    QDateEdit* dteDueDate;
    QLineEdit* edtPieces;
    QLabel* lblWeightSetProblem;
    QPushButton* btnSaveWeightSet;
    QPushButton* btnCancelWeightSet;
};
