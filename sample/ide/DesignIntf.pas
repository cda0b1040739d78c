unit DesignIntf;

interface

implementation

end.
