// Linked with the whole archive of one layer and only the layers below it: links only when the
// layer calls nothing above itself. Never run.
int main() { return 0; }
