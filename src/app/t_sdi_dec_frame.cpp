/*
 * The main frame window, which has its client refresh the caption after a size change. Dispatch
 * tries the Responses table first and leaves what it does not handle to TDecoratedFrame.
 */
#include "app/t_sdi_dec_frame.h"

const TResponseTable<TSDIDecFrame> TSDIDecFrame::Responses = {
    Size<TSDIDecFrame>(&TSDIDecFrame::EvSize),
};

TSDIDecFrame::TSDIDecFrame(TWindow* parent, const char* title, std::unique_ptr<TWindow> client,
                           bool trackMenuSelection)
    : TDecoratedFrame(parent, title, std::move(client), trackMenuSelection) {}

TSDIDecFrame::~TSDIDecFrame() = default;

const char* TSDIDecFrame::GetClassName() {
    return ClassName;
}

bool TSDIDecFrame::Dispatch(TMessage& message) {
    return Responses.Dispatch(*this, message) || TDecoratedFrame::Dispatch(message);
}

void TSDIDecFrame::EvSize(unsigned sizeType, const QSize& size) {
    TDecoratedFrame::EvSize(sizeType, size);
    // Other size types, such as maximised, leave the caption alone.
    if (sizeType == SIZE_RESTORED || sizeType == SIZE_MINIMIZED) {
        // Null when there is no client or it is not a TFrameClient; the refresh is then skipped.
        if (auto* client = dynamic_cast<TFrameClient*>(GetClientWindow()))
            client->RefreshCaption();
    }
}
