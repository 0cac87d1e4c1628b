// A response table hands each handler the parameters of its message, typed, and passes a
// message on when it does not carry what the entry's handler takes.
#include "platform/window/ctl_color.h"
#include "platform/window/response_table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Private messages start at WM_USER, so these two cannot collide with the system messages in the
// table, such as WM_SIZE.
constexpr unsigned WM_NOTICE = WM_USER + 7;
constexpr unsigned WM_PLAIN = WM_USER + 8;

// Each handler writes its name and the parameters it got as one line into Seen, so a single
// comparison shows which handler ran, how often, and with what values.
struct Window {
    void CmOk() { Seen.push_back("ok"); }
    void TitleChanged() { Seen.push_back("title changed"); }
    void EvSize(unsigned sizeType, const QSize& size) {
        Seen.push_back("size " + std::to_string(sizeType) + " " + std::to_string(size.width()) +
                       "x" + std::to_string(size.height()));
    }
    void EvDropFiles(TDropInfo drop) {
        Seen.push_back("drop of " + std::to_string(drop.DragQueryFileCount()));
    }
    void EvCtlColor(TCtlColor& request) {
        Seen.push_back("colours of " + std::to_string(request.ControlId));
        request.TextColor = TColor(0x00FF0000);
    }
    void EvNotice(unsigned code, std::uint32_t sender) {
        Seen.push_back("notice " + std::to_string(code) + " from " + std::to_string(sender));
    }
    void EvPlain() { Seen.push_back("plain"); }
    std::vector<std::string> Seen;
};

// One constant table serves all the tests, because Dispatch is given the window whose handler it
// calls. The Notify entry needs both the control's id and the code to match: 104 with
// LBN_SELCHANGE, or 104 as a plain click, is not taken.
const TResponseTable<Window> Responses = {
    Command<Window>(IDOK, &Window::CmOk),
    Notify<Window>(104, EN_CHANGE, &Window::TitleChanged),
    Size<Window>(&Window::EvSize),
    DropFiles<Window>(&Window::EvDropFiles),
    CtlColor<Window>(&Window::EvCtlColor),
    Notice<Window>(WM_NOTICE, &Window::EvNotice),
    Message<Window>(WM_PLAIN, &Window::EvPlain),
};

struct Case {
    const char* Name;
    TMessage Message;
    bool Taken;
    const char* Seen; // empty: nothing
};

// The drop message carries only the address of this object, so it has to outlive every dispatch of
// that case.
TDropData TwoFiles{{"/a.mid", "/b.mid"}};

class Dispatching : public testing::TestWithParam<Case> {};

TEST_P(Dispatching, ReachesTheHandlerWithItsOwnTypes) {
    Window window;
    // A copy, so whatever Dispatch does to the message leaves the shared row as it was.
    TMessage message = GetParam().Message;
    EXPECT_EQ(Responses.Dispatch(window, message), GetParam().Taken);
    // The first character tells an empty Seen apart: then no line at all is expected, rather than
    // one blank line.
    const std::vector<std::string> expected =
        *GetParam().Seen ? std::vector<std::string>{GetParam().Seen} : std::vector<std::string>{};
    EXPECT_EQ(window.Seen, expected);
}

// The rows with false come in two kinds: no entry matches the message, or one does but the
// parameters are missing, of another type, or a null pointer. In both the handler must not run.
// The size row would show packing into 16 bits at once, as 70000 would become 4464 and 65536 would
// become 0.
INSTANTIATE_TEST_SUITE_P(
    Messages, Dispatching,
    testing::Values(
        Case{"Click", CommandMessage(IDOK), true, "ok"},
        Case{"ClickOfAnotherControl", CommandMessage(IDCANCEL), false, ""},
        Case{"NotificationWithItsCode", CommandMessage(104, EN_CHANGE), true, "title changed"},
        Case{"OtherNotificationOfThatControl", CommandMessage(104, LBN_SELCHANGE), false, ""},
        Case{"ClickOfTheNotifyingControl", CommandMessage(104), false, ""},
        // Sizes beyond 16 bits stay whole: nothing is packed.
        Case{"Size", TMessage{WM_SIZE, TSizeParams{SIZE_MAXIMIZED, QSize(70000, 65536)}}, true,
             "size 2 70000x65536"},
        Case{"Drop", TMessage{WM_DROPFILES, &TwoFiles}, true, "drop of 2"},
        Case{"Notice", TMessage{WM_NOTICE, TNoticeParams{1, 16}}, true, "notice 1 from 16"},
        Case{"WithoutParameters", TMessage{WM_PLAIN, {}}, true, "plain"},
        Case{"SizeWithoutItsSize", TMessage{WM_SIZE, {}}, false, ""},
        Case{"DropWithoutItsDrop", TMessage{WM_DROPFILES, TSizeParams{}}, false, ""},
        Case{"NoticeWithoutItsCode", TMessage{WM_NOTICE, {}}, false, ""},
        Case{"ColoursWithoutARequest", TMessage{WM_CTLCOLOR, static_cast<TCtlColor*>(nullptr)},
             false, ""},
        Case{"UnknownMessage", TMessage{WM_CLOSE, {}}, false, ""}),
    [](const testing::TestParamInfo<Case>& row) { return row.param.Name; });

TEST(Dispatching, AColourRequestIsAnsweredInPlace) {
    Window window;
    // Both colours start unset. The message points at this request, so the handler's text colour
    // lands here, while the background it never sets must stay empty, which tells "no answer" from
    // a colour.
    TCtlColor request{CTLCOLOR_STATIC, 200, nullptr, std::nullopt, std::nullopt};
    TMessage message{WM_CTLCOLOR, &request};
    ASSERT_TRUE(Responses.Dispatch(window, message));
    EXPECT_EQ(window.Seen, std::vector<std::string>{"colours of 200"});
    ASSERT_TRUE(request.TextColor.has_value());
    EXPECT_EQ(*request.TextColor, TColor(0x00FF0000));
    EXPECT_FALSE(request.BkColor.has_value());
}

} // namespace
