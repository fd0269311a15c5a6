// Nothing at all: the start and exit every program pays, measured the way the game's start is.
int main() { return 0; }
