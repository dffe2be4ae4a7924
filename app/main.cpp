#include "shell/app_delegate.h"

int main(int argc, char** argv) {
    const Glib::RefPtr<lq::LQAppDelegate> application(new lq::LQAppDelegate);
    return application->run(argc, argv);
}
