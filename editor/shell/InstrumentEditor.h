#pragma once

/** The instrument's editor for every processor of this program: deliverables that
    show it call install before they create a processor. */
namespace InstrumentEditor
{
void install();
}
