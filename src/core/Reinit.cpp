#include "Reinit.h"

#include "Exceptions.h"
#include "LocaleNames.h"
#include "Locations.h"
#include "QmCheck.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include <utility>

namespace Reinit {

namespace {

// QTranslator reads a .qm from memory without copying it, so the module keeps
// the bytes. Loading from memory also keeps QTranslator's own file name
// guessing (adding ".qm", cutting at "_" and ".") from picking another file.
class TLanguageModule : public QTranslator {
public:
    explicit TLanguageModule(QByteArray data) : FData(std::move(data)) {}
    bool Load()
    {
        const auto* bytes = reinterpret_cast<const uchar*>(FData.constData());
        return qm::IsSound(bytes, std::size_t(FData.size())) && load(bytes, int(FData.size()));
    }

private:
    QByteArray FData;
};

QString UnableToRead(const QString& path)
{
    return QCoreApplication::translate("Reinit", "Unable to read %1").arg(QDir::toNativeSeparators(path));
}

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

TModuleLoad LoadModuleData(QByteArray data, std::unique_ptr<QTranslator>& module)
{
    auto loaded = std::make_unique<TLanguageModule>(std::move(data));
    if (!loaded->Load())
        return TModuleLoad::Malformed;
    module = std::move(loaded);
    return TModuleLoad::Loaded;
}

TModuleLoad LoadModuleFile(const QString& path, std::unique_ptr<QTranslator>& module)
{
    TFileRead file = ReadRegularFile(path, MaxModuleBytes);
    switch (file.Status) {
    case TFileReadStatus::Read:
        return LoadModuleData(std::move(file.Data), module);
    case TFileReadStatus::Missing:
        return TModuleLoad::Missing;
    case TFileReadStatus::NotRegular:
    case TFileReadStatus::TooLarge:
    case TFileReadStatus::Failed:
        break;
    }
    return TModuleLoad::Unopenable;
}

QTranslator* LoadLanguageModule(std::uint32_t localeId, const QString& exePath)
{
    const QString abbreviation = LocaleAbbreviation(localeId);
    // Beside the executable first, so that a module put there wins over the
    // installed one. A file that cannot be read (not a regular file, no
    // permission) fails to load like a missing one and the next is tried; a
    // broken module is reported once the others have had their turn.
    const QStringList paths = LanguageModuleCandidates(exePath, abbreviation) +
                              LanguageModuleCandidates(InstalledModuleStem(exePath), abbreviation);
    QString broken;
    QTranslator* installed = nullptr;
    for (const QString& path : paths) {
        std::unique_ptr<QTranslator> module;
        const TModuleLoad result = LoadModuleFile(path, module);
        if (result == TModuleLoad::Malformed && broken.isEmpty())
            broken = UnableToRead(path);
        if (result == TModuleLoad::Loaded) {
            qCInfo(lcFiles) << "language module" << path;
            installed = SwitchResourceModule(std::move(module));
            break;
        }
    }
    if (!broken.isEmpty())
        throw Exception(broken);
    return installed;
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

}  // namespace Reinit
