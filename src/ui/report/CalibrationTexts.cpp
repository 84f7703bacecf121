/*
 * Turns calibration values into the words the operator reads, all under the TCalibrationTexts
 * translation context. Enum values map to fixed tr() texts, and messages and command names go
 * through CalibrationText. Grams go through GramsText, and the other amount texts build on Grams.
 */
#include "CalibrationTexts.h"

#include "CalibrationText.h"

using namespace scales;

QString TCalibrationTexts::Translate(const TCalibrationMessage& message)
{
    return CalibrationText(message);
}

QString TCalibrationTexts::Verdict(TVerdict verdict)
{
    switch (verdict) {
    case TVerdict::Pass: return tr("合格");
    case TVerdict::Fail: return tr("不合格");
    // None, and any value not listed, fall through to "未完成".
    case TVerdict::None: break;
    }
    return tr("未完成");
}

QString TCalibrationTexts::Pass(bool bPass)
{
    return bPass ? tr("合格") : tr("不合格");
}

QString TCalibrationTexts::Class(TAccuracyClass c)
{
    return QString::fromLatin1(ClassName(c));
}

QString TCalibrationTexts::Kind(TVerificationKind kind)
{
    return kind == TVerificationKind::Initial ? tr("首次检定") : tr("使用中检验");
}

QString TCalibrationTexts::RowKind(TRowKind kind)
{
    switch (kind) {
    case TRowKind::Up: return tr("加载");
    case TRowKind::Down: return tr("卸载");
    case TRowKind::ZeroReturn: return tr("回零");
    case TRowKind::Repeat: return tr("重复性");
    case TRowKind::Corner: return tr("偏载");
    }
    // A value not listed gives an empty text.
    return {};
}

QString TCalibrationTexts::Position(int corner)
{
    return corner == 0 ? tr("中心") : tr("第 %1 角").arg(corner);
}

QString TCalibrationTexts::ZeroStep()
{
    return tr("零点校准");
}

QString TCalibrationTexts::SpanStep()
{
    return tr("满重校准");
}

QString TCalibrationTexts::Command(TCalibrationCommand command)
{
    return Translate(CommandName(command));
}

QString TCalibrationTexts::Ack(TAckResult result)
{
    switch (result) {
    // OK and ER are protocol answers and stay untranslated.
    case TAckResult::Ok: return QStringLiteral("OK");
    case TAckResult::Error: return QStringLiteral("ER");
    case TAckResult::NoAnswer: return tr("无应答");
    case TAckResult::NotSent: return tr("未发送");
    }
    return {};
}

QString TCalibrationTexts::Grams(std::int64_t milligrams)
{
    return QString::fromStdString(GramsText(milligrams));
}

QString TCalibrationTexts::GramsUnit(std::int64_t milligrams)
{
    return tr("%1 g").arg(Grams(milligrams));
}

QString TCalibrationTexts::Pieces(const std::vector<TWeightPiece>& pieces)
{
    QStringList parts;
    // A single piece shows as its weight with unit, several as weight × count, joined by " + "; an
    // empty list gives an empty string.
    for (const TWeightPiece& p : pieces)
        parts << (p.Count == 1 ? GramsUnit(p.NominalMg) : tr("%1 g × %2").arg(Grams(p.NominalMg)).arg(p.Count));
    return parts.join(QStringLiteral(" + "));
}

QString TCalibrationTexts::Celsius(std::int32_t deciCelsius)
{
    // Times 100 puts tenths of a degree on Grams's milligram scale: 215 tenths become 21500,
    // printed as 21500 mg would be in grams.
    return tr("%1 °C").arg(Grams(std::int64_t(deciCelsius) * 100));
}
