// The string classes whole, compiled optimised and linked ahead of a test
// program's own objects in the sanitizer build (vespera_quick_strings).
// Every object that uses a string carries its own copy of the members it
// calls, and the linker keeps the first copy it sees: without this one, the
// unoptimised copies of the test sources, where each member calls the next
// one-line accessor, ran the strings of the optimised libraries as well.
#include <string>
#include <string_view>

template class std::basic_string<char>;
template class std::basic_string_view<char>;
