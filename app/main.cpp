// The tarvolis executable: start-up lives in the core.
int main() { return 0; }
