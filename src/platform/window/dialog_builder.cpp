/*
 * Turns a dialog template into Qt widgets inside a container. The template gives a font, the font
 * gives the dialog units, and the units turn template coordinates into pixels as BuildControls
 * places what MakeControl creates. Controls report back through one callback that carries their id
 * and a notification code. The container is the parent of the widgets and deletes them; the
 * returned hash only finds them by id.
 */
#include "platform/window/dialog_builder.h"

#include "platform/window/fonts.h"
#include "platform/window/win_types.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

namespace {

// An icon static shows its icon at the icon's own size, whatever size the template gives.
constexpr int IconSize = 32;

// The icon resource an icon static names by number; a name that is no number has none.
QIcon IconFor(const char* name, const IconSource& icons) {
    // toInt refuses text such as "12a" as a whole, so it does not pass for icon 12.
    bool isNumber = false;
    const int id = QString::fromUtf8(name ? name : "").toInt(&isNumber);
    return isNumber && icons ? icons(id) : QIcon();
}

int Scale(int units, int base, int divisor) {
    // Rounded to the nearest pixel, halves away from zero, as dialogs have always been laid out.
    const int scaled = units * base * 2 / divisor;
    // scaled counts half pixels, so adding one before halving rounds: 7 units with base 6 and
    // divisor 4 make 21 halves, hence 11 pixels, and -7 units make -11. The sign is taken off
    // first because integer division cuts towards zero.
    return scaled >= 0 ? (scaled + 1) / 2 : -((-scaled + 1) / 2);
}

QWidget* MakeControl(const ControlTemplate& control, QWidget* container,
                     const std::function<void(int, unsigned)>& onCommand, const IconSource& icons) {
    const QString text = QString::fromUtf8(control.Text ? control.Text : "");
    const int id = control.Id;
    switch (control.Kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::OwnerDrawButton: {
        auto* button = new QPushButton(text, container);
        // In a QDialog, Qt makes push buttons auto-default, and Enter would press the one with the
        // focus. With that off, Enter goes to the template's DefPushButton.
        button->setAutoDefault(false);
        button->setDefault(control.Kind == ControlKind::DefPushButton);
        QObject::connect(button, &QPushButton::clicked, container,
                         [onCommand, id] { onCommand(id, BN_CLICKED); });
        return button;
    }
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(text, container);
        // clicked, unlike toggled, stays silent when the program calls setChecked.
        QObject::connect(box, &QCheckBox::clicked, container,
                         [onCommand, id] { onCommand(id, BN_CLICKED); });
        return box;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(text, container);
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, container);
        edit->setReadOnly(control.Style & CS_READONLY);
        // Edit controls take no drops, so files dropped on one reach the dialog around it.
        edit->setAcceptDrops(false);
        if (control.Style & CS_CENTER)
            edit->setAlignment(Qt::AlignCenter);
        // textChanged also tells of the program's own setText, but not of the template's text,
        // which was set before this connection.
        QObject::connect(edit, &QLineEdit::textChanged, container,
                         [onCommand, id] { onCommand(id, EN_CHANGE); });
        return edit;
    }
    case ControlKind::ListBox: {
        auto* list = new QListWidget(container);
        // CS_TOGGLESEL wins when both styles are set: each click then toggles one item, while
        // CS_MULTISEL alone selects ranges and single items with Shift and Ctrl.
        list->setSelectionMode((control.Style & CS_TOGGLESEL) ? QAbstractItemView::MultiSelection
                               : (control.Style & CS_MULTISEL)
                                   ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
        QObject::connect(list, &QListWidget::itemSelectionChanged, container,
                         [onCommand, id] { onCommand(id, LBN_SELCHANGE); });
        return list;
    }
    case ControlKind::ComboBox: {
        auto* box = new QComboBox(container);
        // Only the user's choices are told: the program's own changes block the signal.
        QObject::connect(box, &QComboBox::activated, container,
                         [onCommand, id] { onCommand(id, CBN_SELCHANGE); });
        return box;
    }
    case ControlKind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, container);
        slider->setTickPosition(QSlider::TicksBelow);
        // valueChanged also fires when the program moves the slider, so onCommand must expect
        // that.
        QObject::connect(slider, &QSlider::valueChanged, container,
                         [onCommand, id] { onCommand(id, TRBN_POSCHANGED); });
        return slider;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel(container);
        label->setPixmap(IconFor(control.Text, icons).pixmap(QSize(IconSize, IconSize)));
        return label;
    }
    case ControlKind::Static:
    default: {
        auto* label = new QLabel(text, container);
        if (control.Style & CS_ETCHED) {
            // A frame around other controls: behind them, and no obstacle to their clicks.
            label->setFrameStyle(QFrame::Box | QFrame::Sunken);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else if (control.Style & CS_SUNKEN)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        else if (control.Style & CS_BORDER)
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
        if (control.Style & CS_CENTER)
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        else if (control.Style & CS_RIGHT)
            label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        else
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    }
}

} // namespace

QRect DialogUnits::Map(int x, int y, int w, int h) const {
    return QRect(Scale(x, BaseX, 4), Scale(y, BaseY, 8), Scale(w, BaseX, 4), Scale(h, BaseY, 8));
}

// Adding 36, half of 72, rounds to the nearest pixel: 9 points give (864 + 36) / 72 = 12. The size
// is set in pixels because UnitsFor reads it back as pixels.
QFont DialogFont(const DialogTemplate& dialog) {
    QFont font = FaceFont(dialog.FontFace);
    // Points at 96 dots per inch, as the layout was made for; Qt scales on HiDPI screens.
    font.setPixelSize((dialog.FontPoints * 96 + 36) / 72);
    return font;
}

// With an average width of 6 and a pixel size of 12, a control of 50 by 14 units becomes 75 by 21
// pixels (50 * 6 / 4 and 14 * 12 / 8).
DialogUnits UnitsFor(const QFont& font) {
    const int average = AverageCharWidth(font);
    DialogUnits units;
    units.BaseX = average > 0 ? average : 6;
    // pixelSize is -1 for a font sized in points; without the fallback the heights would turn
    // negative.
    units.BaseY = font.pixelSize() > 0 ? font.pixelSize() : 12;
    return units;
}

QHash<int, QWidget*> BuildControls(const DialogTemplate& dialog, QWidget* container,
                                   const DialogUnits& units,
                                   std::function<void(int id, unsigned code)> onCommand,
                                   const IconSource& icons) {
    QHash<int, QWidget*> controls;
    // A static text with a mnemonic hands the focus to the control after it.
    QLabel* waitingForBuddy = nullptr;
    for (const ControlTemplate& control : dialog.Controls) {
        QWidget* widget = MakeControl(control, container, onCommand, icons);
        // Only the control straight after the text becomes its buddy, even when that is another
        // static.
        if (waitingForBuddy != nullptr)
            waitingForBuddy->setBuddy(widget);
        waitingForBuddy = nullptr;
        if (control.Kind == ControlKind::Static &&
            QString::fromUtf8(control.Text ? control.Text : "").contains(QLatin1Char('&')))
            waitingForBuddy = qobject_cast<QLabel*>(widget);
        widget->setGeometry(units.Map(control.X, control.Y, control.W, control.H));
        if (control.Kind == ControlKind::Icon)
            widget->resize(IconSize, IconSize);
        widget->setEnabled(!(control.Style & CS_DISABLED));
        // A click still gives the focus; only the Tab key passes the control by.
        if (control.Style & CS_NOTABSTOP)
            widget->setFocusPolicy(Qt::ClickFocus);
        widget->setObjectName(QString::number(control.Id));
        // Controls without a positive id are built and shown but cannot be looked up. When two
        // share an id, the hash keeps the later one.
        if (control.Id > 0)
            controls.insert(control.Id, widget);
        // This puts the frame under the controls made before it; those made after it stack above
        // it anyway, so its place in the template does not matter.
        if (control.Style & CS_ETCHED)
            widget->lower();
    }
    return controls;
}
