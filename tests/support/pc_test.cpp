#include "tests/support/pc_test.h"
