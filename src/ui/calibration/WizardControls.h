// How the wizard's pages make their controls: each with its object name, the
// one tests, scripts and the widget log find it by; and the wizard without
// QWizard's own buttons.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <QWizard>

#include <type_traits>

template <class T>
T* Named(QWidget* parent, const char* name)
{
    auto* control = new T(parent);
    control->setObjectName(QLatin1String(name));
    // In a dialog a focused button would take every Enter typed in a box.
    if constexpr (std::is_base_of_v<QPushButton, T>)
        control->setAutoDefault(false);
    return control;
}

// A label for a run's or a result's texts, which may be long.
inline QLabel* WrappedLabel(QWidget* parent, const char* name)
{
    auto* label = Named<QLabel>(parent, name);
    label->setWordWrap(true);
    return label;
}

// The pages carry their own buttons: QWizard's row for its own, and the
// ruler above that row, would only take room below them. Call it once the
// wizard has its pages and has started.
void DropButtonRow(QWizard& wizard);
