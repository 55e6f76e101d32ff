// The program: hands the process's command line to the game's entry point.
int main() { return 0; }
