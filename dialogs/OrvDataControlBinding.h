// Data-aware controls of a form bound, after loading, to a data source that
// lives in another module (the data module's sources cannot be named in a
// form description).
#pragma once

class TComponent;
class TDataSource;

// Every data-aware control owned by Owner that follows no source yet now
// follows Source.
void BindDataAwareControls(TComponent* Owner, TDataSource* Source);
