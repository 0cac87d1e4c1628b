// The about page: the program's icon, name and version, a rights notice and where to reach
// the project. Nothing on it does anything.
#pragma once

#include "platform/window/t_property_page.h"

class TSonavertAbout : public TPropertyPage {
public:
    static constexpr int ResourceId = 3;

    explicit TSonavertAbout(TPropertySheet* sheet);
    ~TSonavertAbout() override;
};
