// Links one layer library whole with nothing above it; there is nothing to run.
int main() {
  return 0;
}
