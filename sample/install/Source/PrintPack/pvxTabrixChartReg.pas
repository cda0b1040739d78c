unit pvxTabrixChartReg;

{$I pvx.inc}

interface

procedure Register;

implementation

uses
  System.Classes, pvxTabrixChart;

procedure Register;
begin
  RegisterComponents('Vantrel FMX', [TpvxTabrixChartLink]);
end;

end.
