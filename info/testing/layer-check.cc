// The program of the layer checks: each links one layer's library whole,
// with only the layers below it, so that a unit calling upward fails to link.
int main() {
  return 0;
}
