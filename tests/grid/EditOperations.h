#pragma once
// The operations of the random edit sequences (PropertyTests.cpp): what an operation works
// on, and a table other editor parts add their rows to from their own file in this folder:
//   static const EditOperations::Registration tabRows ({ { "drag a velocity bar", [] (World& w) { ... } } });
#include "GridRig.h"
#include "editor/lowerband/NoteValueComp.h"

namespace EditOperations
{
    using namespace GridTest;

    /** What an operation works on. */
    struct World
    {
        Rig& rig;
        StepsHolder& grid;
        juce::Random& random;
        std::vector<std::unique_ptr<NoteValueComp>>& tiles;
        std::string detail; // what the last operation chose, for the failure message

        int cells() const { return grid.getNumCells(); }
        StepComp& anyCell()
        {
            auto& cell = *grid.getCell (random.nextInt (cells()));
            detail += " cell " + std::to_string (cell.getStepIndex());
            return cell;
        }

        /** Runs a press-drag-drop of cell a onto cell b as the drag container would. */
        void dragStep (int a, int b, bool copy)
        {
            auto* source = grid.getCell (a);
            auto* target = grid.getCell (b);
            if (source == nullptr || target == nullptr)
                return;
            const auto mods = copy ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)
                                   : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            source->mouseDown (mouseAt (*source, { 5, 5 }, mods));
            if (source->getShownShape() == 0)
            {
                source->mouseUp (mouseAt (*source, { 5, 5 }, mods));
                return; // the press created the step; an empty step does not drag
            }
            rig.state.pressedStep = a;
            rig.state.dragInProgress = true;
            drop (*target, a, source->getShownShape(), source);
            rig.state.dragInProgress = false;
            ++rig.state.stepDropCounter;
            rig.tick();
        }
    };

    struct Operation
    {
        const char* name;
        std::function<void (World&)> run;
    };

    /** Rows added by other files of this test program. */
    inline std::vector<Operation>& registeredOperations()
    {
        static std::vector<Operation> rows;
        return rows;
    }

    /** Adds rows to the table when the program starts. */
    struct Registration
    {
        explicit Registration (std::vector<Operation> rows)
        {
            for (auto& row : rows)
                registeredOperations().push_back (std::move (row));
        }
    };
}
