/*
 * Three rules of the main window: the weight label's caption, the port list's selection after a
 * refresh, and which item an editable command box still shows.
 */
#include "WindowRules.h"

#include <QComboBox>

QString WeightCaption(char16_t status, std::int32_t weight)
{
    if (status == 0)
        return QString();
    return QChar(status) + QString::number(weight);
}

int RefreshedSelection(int previous, int newCount)
{
    int selection = previous < newCount ? previous : -1;
    // A position below -1, such as -4, passes the range test above and is brought back to -1 here.
    if (selection < -1)
        selection = -1;
    if (selection == -1 && newCount > 0)
        selection = 0;
    return selection;
}

int SelectedPosition(const QComboBox* box)
{
    const int index = box->currentIndex();
    if (index < 0 || box->currentText() == box->itemText(index))
        return index;
    return box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}
