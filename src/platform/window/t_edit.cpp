#include "platform/window/t_edit.h"

#include "platform/text/display_text.h"
#include "platform/text/utf8.h"

#include <QLineEdit>
#include <QValidator>
#include <cstring>

namespace {

// Refuses an edit that would take the text past the limit in bytes; a text that is already
// longer (put in by the program) may still shrink. The line edit asks with the new text
// already in place, so the size before the edit is kept here as each change is taken.
class ByteLimit : public QValidator {
public:
    ByteLimit(QLineEdit* edit, unsigned limit)
        : QValidator(edit), Limit(limit), Before(edit->text().toUtf8().size()) {
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { Before = text.toUtf8().size(); });
    }

    State validate(QString& input, int&) const override {
        const qsizetype size = input.toUtf8().size();
        return size <= Limit || size <= Before ? Acceptable : Invalid;
    }

private:
    qsizetype Limit;
    qsizetype Before;
};

} // namespace

TEdit::TEdit(TWindow* parent, int id, unsigned textLimit)
    : TControl(parent, id), TextLimit(textLimit) {}

QLineEdit* TEdit::Edit() const {
    return qobject_cast<QLineEdit*>(GetHandle());
}

void TEdit::SetupWindow() {
    TControl::SetupWindow();
    LimitText(TextLimit);
}

void TEdit::LimitText(unsigned textLimit) {
    TextLimit = textLimit;
    QLineEdit* edit = Edit();
    if (!edit)
        return;
    delete edit->validator();
    edit->setValidator(textLimit > 1 ? new ByteLimit(edit, textLimit - 1) : nullptr);
}

std::string TEdit::GetText() const {
    const QLineEdit* edit = Edit();
    if (!edit)
        return std::string();
    const QString shown = edit->text();
    return shown == SetShown ? SetBytes : TextBytes(shown);
}

unsigned TEdit::GetText(char* buffer, unsigned size) const {
    if (size == 0)
        return 0;
    return static_cast<unsigned>(Utf8::CopyCut(buffer, size, GetText()));
}

void TEdit::SetText(const char* text) {
    // Kept before the widget changes: its change notice may read the text back at once.
    SetBytes = text ? text : "";
    SetShown = DisplayText(SetBytes);
    if (QLineEdit* edit = Edit())
        edit->setText(SetShown);
}

void TEdit::Clear() {
    SetText("");
}
