#include "Reinit.h"

#include "Exceptions.h"
#include "LocaleNames.h"
#include "Locations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace Reinit {

namespace {

// QTranslator reads a .qm from memory without copying it, so the module keeps
// the bytes. Loading from memory also keeps QTranslator's own file name
// guessing (adding ".qm", cutting at "_" and ".") from picking another file.
class TLanguageModule : public QTranslator {
public:
    // False when the file cannot be opened or read.
    bool ReadFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        FData = file.readAll();
        return file.error() == QFileDevice::NoError;
    }

    // False when what was read is no module.
    bool Parse() { return load(reinterpret_cast<const uchar*>(FData.constData()), int(FData.size())); }

private:
    QByteArray FData;
};

std::unique_ptr<QTranslator>& Held()
{
    static std::unique_ptr<QTranslator> module;
    return module;
}

}  // namespace

QStringList LanguageModuleCandidates(const QString& exePath, const QString& abbreviation)
{
    if (abbreviation.isEmpty())
        return {};
    // The extension is looked for in the file name only; a leading "." marks
    // a hidden file, not an extension.
    const qsizetype nameStart = exePath.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = exePath.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > nameStart ? exePath.left(dot) : exePath;
    QStringList out{stem + QLatin1Char('.') + abbreviation};
    if (abbreviation.size() > 2)
        out << stem + QLatin1Char('.') + abbreviation.left(2);
    return out;
}

QTranslator* LoadLanguageModule(std::uint32_t localeId)
{
    return LoadLanguageModule(localeId, QCoreApplication::applicationFilePath());
}

QTranslator* LoadLanguageModule(std::uint32_t localeId, const QString& exePath)
{
    const QString abbreviation = LocaleAbbreviation(localeId);
    // Beside the executable first, so that a module put there wins over the
    // installed one.
    const QStringList paths = LanguageModuleCandidates(exePath, abbreviation) +
                              LanguageModuleCandidates(InstalledModuleStem(exePath), abbreviation);
    for (const QString& path : paths) {
        // A file that cannot be read fails to load like a missing one, and
        // the next name is tried: no permission, or no regular file (a
        // folder; a FIFO, which would block the start).
        if (!QFileInfo(path).isFile())
            continue;
        auto module = std::make_unique<TLanguageModule>();
        if (!module->ReadFile(path))
            continue;
        if (!module->Parse())
            throw Exception(QCoreApplication::translate("Reinit", "Unable to read %1")
                                .arg(QDir::toNativeSeparators(path)));
        qCInfo(lcFiles) << "language module" << path;
        return SwitchResourceModule(std::move(module));
    }
    return nullptr;
}

QTranslator* SwitchResourceModule(std::unique_ptr<QTranslator> module)
{
    if (!module || !QCoreApplication::instance())
        return nullptr;
    static const bool freedAtExit = (qAddPostRoutine(FreeLanguageModule), true);
    (void)freedAtExit;
    // False for a module without any text, which Qt lists all the same.
    QCoreApplication::installTranslator(module.get());
    const std::unique_ptr<QTranslator> previous = std::exchange(Held(), std::move(module));
    if (previous)
        QCoreApplication::removeTranslator(previous.get());
    return Held().get();
}

QTranslator* CurrentLanguageModule()
{
    return Held().get();
}

void FreeLanguageModule()
{
    if (const std::unique_ptr<QTranslator> module = std::move(Held()))
        QCoreApplication::removeTranslator(module.get());
}

void ReloadAllForms()
{
    // Installing a translation only posts LanguageChange, to each window and
    // to its platform window, which hands it on; sending it here re-applies
    // the texts before the caller goes on, and the posted copies are dropped.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QCoreApplication::removePostedEvents(w, QEvent::LanguageChange);
        if (QWindow* platformWindow = w->windowHandle())
            QCoreApplication::removePostedEvents(platformWindow, QEvent::LanguageChange);
        QEvent ev(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &ev);
    }
}

}  // namespace Reinit
