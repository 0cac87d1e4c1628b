#include "platform/window/tcolor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// System colour index to the palette role that plays the same part.
QPalette::ColorRole RoleOf(std::uint32_t index) {
    switch (index) {
    case 1: // desktop background
    case 5: // window background
        return QPalette::Base;
    case 2:  // active caption
    case 13: // highlight
        return QPalette::Highlight;
    case 9:  // caption text
    case 14: // highlighted text
        return QPalette::HighlightedText;
    case 8: // window text
        return QPalette::Text;
    case 15: // button face
        return QPalette::Button;
    case 16: // button shadow
        return QPalette::Dark;
    case 18: // button text
        return QPalette::ButtonText;
    case 20: // button highlight
        return QPalette::Light;
    case 21: // 3-D dark shadow
        return QPalette::Shadow;
    case 22: // 3-D light
        return QPalette::Midlight;
    case 23: // tool tip text
        return QPalette::ToolTipText;
    case 24: // tool tip background
        return QPalette::ToolTipBase;
    default:
        return QPalette::Window;
    }
}

} // namespace

std::uint32_t TColor::Rgb() const {
    if (!IsSysColor())
        return Value & 0x00FFFFFFu;
    const QColor color = QGuiApplication::palette().color(RoleOf(Value & 0xFFFF));
    return TColor(color.red(), color.green(), color.blue()).GetValue();
}

QColor TColor::ToQColor() const {
    const TColor plain(Rgb());
    return QColor(plain.Red(), plain.Green(), plain.Blue());
}

TColor TColor::FromQColor(const QColor& color) {
    return TColor(color.red(), color.green(), color.blue());
}
