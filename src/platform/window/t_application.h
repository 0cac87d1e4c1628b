// The application object: its name, its main window and its message loop. The Qt application
// must exist before it is made.
#pragma once

#include <memory>
#include <string>

class QIcon;
class TWindow;

class TApplication {
public:
    explicit TApplication(const char* name);
    virtual ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The one application object of the process, or null.
    static TApplication* Current();

    const char* GetName() const { return Name.c_str(); }

    // Makes the main window (SetMainWindow). Called once by Run.
    virtual void InitMainWindow();
    // Asked before the main window closes; the base asks the main window.
    virtual bool CanClose();
    // The program's icon resource with this number, for the icon statics of its dialogs; the
    // base has none and answers a null icon.
    virtual QIcon LoadIcon(int resourceId) const;

    // InitMainWindow, then makes and shows the main window with nCmdShow and runs the message
    // loop until the main window is gone. Answers the status that ended the loop.
    int Run();
    // Ends the message loop.
    void Quit(int status = 0);
    // True once the main window is made and shown and the message loop runs.
    bool IsRunning() const { return Running; }

    // Takes ownership of the main window.
    void SetMainWindow(std::unique_ptr<TWindow> window);
    TWindow* GetMainWindow() const { return MainWindow.get(); }

    // How the main window is first shown (SW_...).
    int nCmdShow;

private:
    std::string Name;
    bool Running = false;
    std::unique_ptr<TWindow> MainWindow;
};
