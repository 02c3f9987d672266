// The checks before a compiled script replaces the one stored in a node,
// all of them on code, never on text; one file a job:
//
// - ScriptComparison.h: two compiled scripts compared instruction by
//   instruction, and what counts as the same instruction and header.
// - SourceFidelity.h: whether a decompiled source, compiled again, gives
//   the stored script: only then may the source be edited and stored
//   (CheckSourceFidelity); the words for a source that cannot.
// - EditedScriptCheck.h: an edited source against the source it was
//   edited from, statement by statement (CheckEditedScript), lined up by
//   InOrderPairing.h.
// - StatementStackCheck.h: the statements an edit wrote, by what their
//   code does to the expression stack, summed from the instruction table.
// - EditedListingCheck.h: an edited code listing against the listing it was
//   edited from, each instruction line a statement (CheckEditedListing).
#pragma once

#include "scripts/model/EditedListingCheck.h"
#include "scripts/model/EditedScriptCheck.h"
#include "scripts/model/ScriptComparison.h"
#include "scripts/model/SourceFidelity.h"
#include "scripts/model/StatementStackCheck.h"
