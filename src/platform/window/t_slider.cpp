/*
 * Passes range and position to the QSlider behind the control; without one, setters do nothing.
 */
#include "platform/window/t_slider.h"

#include <QSignalBlocker>
#include <QSlider>

QSlider* TSlider::Slider() const {
    return qobject_cast<QSlider*>(GetHandle());
}

void TSlider::SetRange(int min, int max, int page) {
    if (QSlider* slider = Slider()) {
        // setRange may clamp the current value and emit valueChanged; blocked, this cannot pass
        // for a user's move.
        const QSignalBlocker quiet(slider);
        slider->setRange(min, max);
        slider->setSingleStep(1);
        slider->setPageStep(page);
        slider->setTickInterval(page);
    }
}

void TSlider::SetPos(int position) {
    if (QSlider* slider = Slider()) {
        const QSignalBlocker quiet(slider);
        slider->setValue(position);
    }
}

int TSlider::GetPos() const {
    const QSlider* slider = Slider();
    return slider ? slider->value() : 0;
}
