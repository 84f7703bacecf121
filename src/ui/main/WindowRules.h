// Rules the window applies to what it shows.
#pragma once

#include <QString>

#include <cstdint>

class QComboBox;

// Caption of the weight label: status letter then weight; a status of code 0
// ends the caption before it starts (empty).
QString WeightCaption(char16_t status, std::int32_t weight);

// Port list selection after a refresh, by position: the previous one when
// still in range (-1 stays -1), else -1; then the first item when nothing is
// selected and the list is not empty.
int RefreshedSelection(int previous, int newCount);

// The selected position of a command's box. An editable box keeps its list position while the operator types over it
// (inline completion included), so the position alone may name an item the
// box no longer shows. Typed over a selection, the box selects the item whose
// text it now shows, or none.
int SelectedPosition(const QComboBox* box);
