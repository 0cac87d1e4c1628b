#include "platform/window/color_dialog.h"

#include "platform/window/win_types.h"

#include <QColorDialog>
#include <utility>

namespace {

ColorDialogHandler& CurrentHandler() {
    static ColorDialogHandler handler;
    return handler;
}

} // namespace

int ShowColorDialog(ChooseColorRequest& request) {
    // Qt keeps one table of custom colours for the process; each dialog gets the caller's.
    for (int i = 0; i < static_cast<int>(request.CustColors.size()); ++i)
        QColorDialog::setCustomColor(i, request.CustColors[static_cast<std::size_t>(i)].ToQColor());
    QColorDialog dialog(request.Owner);
    // The platform's own dialog, where there is one, knows no custom colour table.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor((request.Flags & CC_RGBINIT) ? request.Color.ToQColor()
                                                        : QColor(Qt::black));
    const bool ok = dialog.exec() == QDialog::Accepted;
    for (int i = 0; i < static_cast<int>(request.CustColors.size()); ++i)
        request.CustColors[static_cast<std::size_t>(i)] =
            TColor::FromQColor(QColorDialog::customColor(i));
    if (!ok)
        return IDCANCEL;
    request.Color = TColor::FromQColor(dialog.selectedColor());
    return IDOK;
}

int ChooseColor(ChooseColorRequest& request) {
    const ColorDialogHandler& handler = CurrentHandler();
    return handler ? handler(request) : ShowColorDialog(request);
}

ColorDialogHandler SetColorDialogHandler(ColorDialogHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}
