// The player's top-level window: a frame around the player, found by a second start through
// its class name, that refreshes the caption when it is minimised or restored.
#pragma once

#include "platform/window/response_table.h"
#include "platform/window/t_decorated_frame.h"

#include <QIcon>
#include <functional>
#include <memory>

// What the frame and the application need of the frame's client, the player, beyond a window.
class TFrameClient {
public:
    virtual void RefreshCaption() = 0;
    // The display strip's text composed anew, by the display mode now in the settings.
    virtual void RefreshDisplay() = 0;
    // New colours for the display strip, which repaints in them.
    virtual void SetDisplayTextColor(TColor color) = 0;
    virtual void SetDisplayBkColor(TColor color) = 0;

protected:
    ~TFrameClient() = default;
};

class TSDIDecFrame : public TDecoratedFrame {
public:
    // Without a client the frame makes the player with ClientMaker.
    TSDIDecFrame(TWindow* parent, const char* title, std::unique_ptr<TWindow> client,
                 bool trackMenuSelection);
    ~TSDIDecFrame() override;

    static constexpr char ClassName[] = "QVSonaverterMainFrame";
    const char* GetClassName() override;
    void EvSize(unsigned sizeType, const QSize& size) override;
    bool Dispatch(TMessage& message) override;

    // Makes the player; set by the program's start (the player is built above this layer).
    static std::function<std::unique_ptr<TWindow>()> ClientMaker;
    // Icon 1001; set by the program's start likewise.
    static std::function<QIcon()> ProgramIcon;

private:
    static const TResponseTable<TSDIDecFrame> Responses;
};
