// What the wizard remembers from one run to the next: the operator, the
// profile and the weight set, in a small file of its own (WizardSettingsPath(),
// beside the profiles), never in iap.ini with its password.
#pragma once

#include <QString>

struct TWizardMemory {
    QString Operator;
    QString Profile;
    QString WeightSet;

    // The file's values; empty ones where it has none or cannot be read.
    static TWizardMemory Read();
    // Written at once; a file that cannot be written keeps its old values
    // (nothing the run needs depends on it).
    void Write() const;
};
