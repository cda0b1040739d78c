unit pvxTabrixReg;

{$I pvx.inc}

interface

procedure Register;

implementation

uses
  System.Classes, pvxTabrix;

procedure Register;
begin
  RegisterComponents('Vantrel FMX', [TpvxTabrixLink]);
end;

end.
