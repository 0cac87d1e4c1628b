// The yardstick for the player's start-up: a Qt program that opens one window and nothing
// else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(470, 56);
    window.setWindowTitle(QStringLiteral("minimal"));
    window.show();
    return app.exec();
}
