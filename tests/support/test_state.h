// What every test starts from, whatever the tests before it in the same
// process changed: the test main calls reset_test_state() before each test
// (so a TEST without a fixture gets it too), and a fixture that builds its
// world again inside one test may call it as well.
#pragma once

// The random generator at its program-start seed with no scripted values,
// the debug log on, the working folder the program started in, and the
// module states that tests are known to leave behind (the camera's listener
// and ears, the music, the start-up's flags) as the program starts them.
void reset_test_state();
