// LeakSanitizer reads these in the sanitizer build of the tests, wherever they
// are run from. The same list is in lsan.supp for the game's own runs; see the
// reasons there.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:IMG_LoadSizedSVG_RW\n"
         "leak:LoadSvg\n";
}
