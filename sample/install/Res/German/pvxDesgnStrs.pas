unit pvxDesgnStrs;

{ German texts of the library; generated with the language's resources. }

interface

resourcestring
  SpvxPanelEditor = 'Panel bearbeiten...';
  SpvxAbout       = 'Über Vantrel FMX';

implementation

end.
