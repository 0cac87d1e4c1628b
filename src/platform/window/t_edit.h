// A one-line edit control of a dialog template. Texts are bytes: what the program puts in
// comes back byte for byte while the user leaves it alone (a Shift-JIS title stays Shift-JIS);
// what the user types comes back as UTF-8. Every change of the text, the program's own too,
// reaches the dialog as EN_CHANGE.
#pragma once

#include "platform/window/t_control.h"

#include <QString>
#include <string>

class QLineEdit;

class TEdit : public TControl {
public:
    // textLimit counts the terminator, as the buffers that read the text do: the user can
    // type at most textLimit - 1 bytes. 0 leaves the length free.
    TEdit(TWindow* parent, int id, unsigned textLimit = 0);

    void SetupWindow() override;

    // Copies at most size - 1 bytes of the text, cut between characters, and answers how many.
    unsigned GetText(char* buffer, unsigned size) const;
    std::string GetText() const;
    void SetText(const char* text);
    void Clear();
    void LimitText(unsigned textLimit);

private:
    QLineEdit* Edit() const;

    unsigned TextLimit;
    // What SetText put in, and how it showed: the text while the user has not changed it.
    std::string SetBytes;
    QString SetShown;
};
