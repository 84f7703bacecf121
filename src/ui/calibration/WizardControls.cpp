/*
 * Hides QWizard's own rows below the page. It finds the grid row that holds the current page,
 * hides every widget in a later row, and sets those rows' minimum height to 0 so they take no
 * room. Without a grid, a current page or a row holding the page, nothing changes.
 */
#include "WizardControls.h"

#include <QGridLayout>

void DropButtonRow(QWizard& wizard)
{
    auto* grid = wizard.findChild<QGridLayout*>();  // QWizard's, around the page frame
    QWizardPage* page = wizard.currentPage();
    if (!grid || !page)
        return;
    const auto rowOf = [grid](int i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        return row;
    };
    int pageRow = -1;
    for (int i = 0; i < grid->count(); ++i)
        if (QWidget* w = grid->itemAt(i)->widget(); w && w->isAncestorOf(page))
            pageRow = rowOf(i);
    if (pageRow < 0)
        return;
    for (int i = 0; i < grid->count(); ++i)
        if (QWidget* w = grid->itemAt(i)->widget(); w && rowOf(i) > pageRow)
            w->hide();
    for (int row = pageRow + 1; row < grid->rowCount(); ++row)
        grid->setRowMinimumHeight(row, 0);
}
