unit FMX.Types;

interface

implementation

end.
