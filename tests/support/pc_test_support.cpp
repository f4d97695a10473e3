#include "tests/support/pc_test_support.h"
