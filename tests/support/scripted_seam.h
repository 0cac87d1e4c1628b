// A test's stand-in for one of the program's seams (the message box, the file, colour and
// open dialogs, the play list's messages): while it lives, its handler takes the seam's
// place and every request is kept in Shown; when it goes, the handler that was there before
// comes back. ScriptedSeam also answers each request with the next of Answers, queued by the
// test, and with the seam's "no" (OK, Cancel) once they run out.
#pragma once

#include <deque>
#include <utility>
#include <vector>

template <typename Request, typename Handler> class SeamRecorder {
public:
    using Setter = Handler (*)(Handler);

    SeamRecorder(const SeamRecorder&) = delete;
    SeamRecorder& operator=(const SeamRecorder&) = delete;

    std::vector<Request> Shown;

protected:
    // handler may call Keep and the like on this object: it runs only once the test has it.
    SeamRecorder(Setter set, Handler handler) : Set(set), Previous(Set(std::move(handler))) {}
    ~SeamRecorder() { Set(std::move(Previous)); }

    void Keep(const Request& request) { Shown.push_back(request); }

private:
    Setter Set;
    Handler Previous;
};

template <typename Request, typename Answer, typename Handler>
class ScriptedSeam : public SeamRecorder<Request, Handler> {
public:
    std::deque<Answer> Answers;

protected:
    using SeamRecorder<Request, Handler>::SeamRecorder;

    // Keeps the request and takes the next answer, or otherwise when none is left.
    Answer Next(const Request& request, Answer otherwise) {
        this->Keep(request);
        if (Answers.empty())
            return otherwise;
        Answer answer = std::move(Answers.front());
        Answers.pop_front();
        return answer;
    }
};
