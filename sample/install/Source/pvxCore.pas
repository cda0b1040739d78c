unit pvxCore;

{$I pvx.inc}

interface

uses
  System.Classes;

const
  pvxVersion = {$I pvxVersion.inc};

type
  TpvxComponent = class(TComponent)
  public
    function Version: string;
  end;

implementation

function TpvxComponent.Version: string;
begin
  Result := pvxVersion;
end;

end.
