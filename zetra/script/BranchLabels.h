// The labels of a script's assembly as the compiler writes it, made what the assembler takes: each
// label defined once, every branch to a label some line defines.
//
// The compiler's rules define a label again where a later statement moves it (an "if" label that
// an "else" puts after its jump) and name a label no statement places (the next-case label after a
// switch's last case). The assembler of old took the later definition for every branch, and a
// label "L<n>" no line defines as the position of instruction n. The script's text is put into
// that one meaning before it is handed on: the earlier definitions are blanked out, and a branch
// to a label no line defines names the position it stood for, "@<n>".
#pragma once

#include <string>

namespace zetra {

void PlaceBranchTargets(std::string& assembly);

}  // namespace zetra
