// The player's top-level window: a frame around the player, found by a second start through
// its class name, that refreshes the caption when it is minimised or restored.
#pragma once

#include "platform/window/response_table.h"
#include "platform/window/t_decorated_frame.h"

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
    // The client is the player (the application object makes it); a frame may have none.
    TSDIDecFrame(TWindow* parent, const char* title, std::unique_ptr<TWindow> client,
                 bool trackMenuSelection);
    ~TSDIDecFrame() override;

    static constexpr char ClassName[] = "QVSonaverterMainFrame";
    const char* GetClassName() override;
    void EvSize(unsigned sizeType, const QSize& size) override;
    bool Dispatch(TMessage& message) override;

private:
    static const TResponseTable<TSDIDecFrame> Responses;
};
