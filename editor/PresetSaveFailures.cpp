/*
 * Maps each failure code of the preset store to the title and text of the dialog the window shows.
 * Only the invalid-name case borrows its text from PresetNames; every other text is written here.
 */
#include "editor/PresetSaveFailures.h"

#include "state/PresetNames.h"
#include "state/PresetSaveResult.h"

PresetSaveFailure PresetSaveFailure::forCode (int code)
{
    switch (code)
    {
        case PresetSaveResult::invalidName:
            return { "Invalid Name", PresetNames::invalidNameText };
        case PresetSaveResult::presetFolderError:
            return { "Preset Folder Error", "The preset folder could not be created." };
        case PresetSaveResult::noWriteAccess:
            return { "No Write Access", "This preset location is not writable. Check folder permissions." };
        case PresetSaveResult::temporaryFileError:
            return { "Temporary File Error", "A temporary preset file could not be created." };
        case PresetSaveResult::writeError:
            return { "Write Error", "The preset data could not be written to disk." };
        case PresetSaveResult::commitError:
            return { "Commit Error", "The preset file could not replace the target file." };
        case PresetSaveResult::saveFailed:
            return { "Save Failed", "The preset could not be saved." };
        // Any code not listed here, zero included, gets the saveFailed title with empty text.
        default:
            return { "Save Failed", {} };
    }
}
