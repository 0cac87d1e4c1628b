#include "app/t_sdi_dec_frame.h"

std::function<std::unique_ptr<TWindow>()> TSDIDecFrame::ClientMaker;
std::function<QIcon()> TSDIDecFrame::ProgramIcon = [] { return QIcon(); };

namespace {

std::unique_ptr<TWindow> ClientOrPlayer(std::unique_ptr<TWindow> client) {
    if (!client && TSDIDecFrame::ClientMaker)
        client = TSDIDecFrame::ClientMaker();
    return client;
}

} // namespace

const TResponseTable<TSDIDecFrame> TSDIDecFrame::Responses = {
    Size<TSDIDecFrame>(&TSDIDecFrame::EvSize),
};

TSDIDecFrame::TSDIDecFrame(TWindow* parent, const char* title, std::unique_ptr<TWindow> client,
                           bool trackMenuSelection)
    : TDecoratedFrame(parent, title, ClientOrPlayer(std::move(client)), trackMenuSelection) {}

TSDIDecFrame::~TSDIDecFrame() = default;

const char* TSDIDecFrame::GetClassName() {
    return ClassName;
}

bool TSDIDecFrame::Dispatch(TMessage& message) {
    return Responses.Dispatch(*this, message) || TDecoratedFrame::Dispatch(message);
}

void TSDIDecFrame::EvSize(unsigned sizeType, const QSize& size) {
    TDecoratedFrame::EvSize(sizeType, size);
    if (sizeType == SIZE_RESTORED || sizeType == SIZE_MINIMIZED) {
        if (auto* client = dynamic_cast<TFrameClient*>(GetClientWindow()))
            client->RefreshCaption();
    }
}
