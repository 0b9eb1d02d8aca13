/*
 * Passes the arguments on and returns the application's result as exit status.
 */
#include "app/application.h"

int main(int argc, char** argv) {
    return tunelet::runApplication(argc, argv);
}
