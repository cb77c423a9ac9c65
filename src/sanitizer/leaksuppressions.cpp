// Linked into the programs of the sanitizer build only. Fontconfig keeps what it allocates
// while it looks for a fallback font (a Japanese name in a chart or on a printed page) until
// the process ends, and LeakSanitizer reports that as a leak. These reports are suppressed
// for that library alone, so a leak in our own code or in Qt still fails the run.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
