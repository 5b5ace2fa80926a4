// The product: reads no arguments and no environment variables of its own.
#include "app/start_app.h"

int main() { tessik::app::start_app(); }
