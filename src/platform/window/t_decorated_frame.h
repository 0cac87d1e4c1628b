// A top-level frame around one client window, sized to it.
#pragma once

#include "platform/window/t_window.h"

#include <QIcon>
#include <memory>

// The frame takes the size of its client.
inline constexpr unsigned wfShrinkToClient = 0x0001;
// An edge the window system chooses.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

class TDecoratedFrame : public TWindow {
public:
    // The frame owns client. Without a client it shows nothing.
    TDecoratedFrame(TWindow* parent, const char* title, std::unique_ptr<TWindow> client,
                    bool trackMenuSelection = false);
    ~TDecoratedFrame() override;

    TWindow* GetClientWindow() const { return Client.get(); }
    void SetFlag(unsigned flag) { Flags |= flag; }
    void SetIcon(const QIcon& icon);

    // Where and how the frame is made. X and Y are the outer window's top-left corner on the
    // screen; the frame keeps them up to date as it moves while neither minimised nor
    // maximised.
    struct {
        int X = CW_USEDEFAULT;
        int Y = 0;
        unsigned Style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    } Attr;

    // The base handling of WM_SIZE: lays out the client.
    virtual void EvSize(unsigned sizeType, const QSize& size);
    // Closing the application's main window asks the application, and ends the program.
    void EvClose() override;
    bool HandleEvent(QEvent* event) override;

protected:
    QWidget* MakeWidget(QWidget* parentWidget) override;
    void SetupWindow() override;

private:
    // A position given in Attr that would leave the frame partly off every screen is moved
    // onto the nearest one, and Attr follows.
    void KeepOnScreen();

    std::unique_ptr<TWindow> Client;
    unsigned Flags = 0;
    QIcon Icon;
    bool PlacedWithMargins = false;
};
