// The one way tests find a control: by its object name, among all of
// parent's descendants. A missing control ends the run with its name, so
// no test goes on with a null pointer.
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

template <class T>
T* Child(const QObject& parent, const QString& name)
{
    T* c = parent.findChild<T*>(name);
    if (!c)
        qFatal("no %s named %s under %s", T::staticMetaObject.className(), qPrintable(name),
               qPrintable(parent.objectName()));
    return c;
}
