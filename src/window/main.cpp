#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "Unit1.h"

// Starts the application, shows the one window and runs the message loop until it closes.
// An error that escapes is shown in an error box (empty when it carries no message).
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    try {
        TForm1 form;
        form.show();
        return application.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QString(), QString::fromStdString(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QString(), QString());
    }
    return 0;
}
